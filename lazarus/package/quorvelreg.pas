{ SPDX-License-Identifier: MIT }
{ The package's registration: the add-in's menu in the IDE's main menu, one IDE command per verb
  on Ctrl+Alt+1 onwards (in the IDE's key configuration), and nothing else. }
unit QuorvelReg;

{$mode objfpc}{$H+}

interface

procedure Register;

implementation

uses
  Classes, SysUtils, LCLType, Forms, InterfaceBase, LCLPlatformDef, MenuIntf, IDECommands,
  LazIDEIntf, QuorvelVerbs;

type
  { One verb as the IDE calls it, from its menu item or its key. }
  TQuorvelVerbCommand = class(TComponent)
  public
    Verb: Integer;
    MenuItem: TIDEMenuCommand;
    procedure Execute(Sender: TObject);
  end;

  { What the package does once the IDE runs: says what it could not do, keeps the items'
    enabling as the add-in says, unloads the add-in when the IDE closes. }
  TQuorvelPackage = class(TComponent)
  public
    Commands: array of TQuorvelVerbCommand;
    Notice: string;
    procedure SayNotice(Data: PtrInt);
    procedure MenuShown(Sender: TObject);
    procedure IDEClosing(Sender: TObject);
  end;

var
  Package: TQuorvelPackage = nil;

procedure TQuorvelVerbCommand.Execute(Sender: TObject);
begin
  RunQuorvelVerb(Verb);
end;

procedure TQuorvelPackage.SayNotice(Data: PtrInt);
begin
  SayQuorvel(Notice);
end;

procedure TQuorvelPackage.MenuShown(Sender: TObject);
var
  Command: TQuorvelVerbCommand;
begin
  if Quorvel = nil then
    Exit;
  for Command in Commands do
    Command.MenuItem.Enabled := Quorvel.VerbEnabled(Command.Verb);
end;

procedure TQuorvelPackage.IDEClosing(Sender: TObject);
begin
  CloseQuorvel;
end;

{ Said once, on standard error now and in the Messages window once the IDE shows it. }
procedure SayOnce(const Line: string);
begin
  WriteLn(StdErr, 'quorvel: ', Line);
  Package.Notice := Line;
  Application.QueueAsyncCall(@Package.SayNotice, 0);
end;

procedure Register;
var
  Why: string;
  Category: TIDECommandCategory;
  Menu: TIDEMenuSection;
  Command: TQuorvelVerbCommand;
  Key: TIDEShortCut;
  Verb: Integer;
begin
  Package := TQuorvelPackage.Create(Application);
  { The Qt 5 IDE's clipboard watcher waits for the clipboard's owner, the add-in's Qt 6 on the
    same thread, for about 20 s on every claim; other toolkits are untried. }
  if WidgetSet.LCLPlatform <> lpGtk2 then
  begin
    SayOnce('the add-in is off: it runs in the GTK 2 IDE only, and this IDE is built for ' +
      LCLPlatformDisplayNames[WidgetSet.LCLPlatform] +
      ' (rebuild the IDE for GTK 2 in Tools > Configure "Build Lazarus")');
    Exit;
  end;
  if not OpenQuorvel(Why) then
  begin
    SayOnce('the add-in is off: ' + Why);
    Exit;
  end;
  LazarusIDE.AddHandlerOnIDEClose(@Package.IDEClosing);
  Category := RegisterIDECommandCategory(nil, 'Quorvel',
    StringReplace(Quorvel.MenuText, '&', '', [rfReplaceAll]));
  Menu := RegisterIDESubMenu(mnuMain, 'Quorvel', Quorvel.MenuText);
  Menu.AddHandlerOnShow(@Package.MenuShown);
  SetLength(Package.Commands, Quorvel.VerbTotal);
  for Verb := 0 to Quorvel.VerbTotal - 1 do
  begin
    Command := TQuorvelVerbCommand.Create(Package);
    Command.Verb := Verb;
    if Verb < 9 then
      Key := IDEShortCut(VK_1 + Verb, [ssCtrl, ssAlt])
    else
      Key := CleanIDEShortCut;
    Command.MenuItem := RegisterIDEMenuCommand(Menu, 'QuorvelVerb' + IntToStr(Verb),
      Quorvel.VerbText(Verb), nil, nil,
      RegisterIDECommand(Category, 'QuorvelVerb' + IntToStr(Verb), Quorvel.VerbText(Verb), Key,
      CleanIDEShortCut, @Command.Execute, nil));
    Command.MenuItem.Enabled := Quorvel.VerbEnabled(Verb);
    Package.Commands[Verb] := Command;
  end;
end;

end.
