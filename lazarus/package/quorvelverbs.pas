{ SPDX-License-Identifier: MIT }
{ Running one of the add-in's verbs in the IDE: the IDE's windows are off while it runs (its
  dialog is modal), its text goes in at the caret of the active source editor as one undo step,
  the keyboard goes back to that editor, and a verb that pasted nothing says why. }
unit QuorvelVerbs;

{$mode objfpc}{$H+}

interface

uses
  QuorvelBridge;

{ Opens the add-in on the IDE's X display; False, with Why, when it cannot. }
function OpenQuorvel(out Why: string): Boolean;
procedure CloseQuorvel;
function Quorvel: TQuorvelAddin;
procedure RunQuorvelVerb(Verb: Integer);
{ A line in the IDE's Messages window, or on standard error while there is none. }
procedure SayQuorvel(const Line: string);

implementation

uses
  Classes, SysUtils, LCLType, LCLIntf, Forms, Controls, SrcEditorIntf, IDEMsgIntf, IDEExternToolIntf
  {$IFDEF LCLGTK2}, gdk2, gdk2x, gtk2{$ENDIF};

var
  Addin: TQuorvelAddin = nil;
  Running: Boolean = False;
  NoEditor: Boolean;

function XDisplayName: string;
begin
  {$IFDEF LCLGTK2}
  Result := StrPas(gdk_display_get_name(gdk_display_get_default()));
  {$ELSE}
  Result := '';
  {$ENDIF}
end;

{ The X window of the IDE's main window, which the add-in's dialog belongs to; 0 when unknown. }
function MainWindowXID: PtrUInt;
{$IFDEF LCLGTK2}
var
  Widget: PGtkWidget;
{$ENDIF}
begin
  Result := 0;
  {$IFDEF LCLGTK2}
  if (Application.MainForm = nil) or not Application.MainForm.HandleAllocated then
    Exit;
  Widget := PGtkWidget(Application.MainForm.Handle);
  if (Widget <> nil) and (Widget^.window <> nil) then
    Result := GDK_WINDOW_XID(Widget^.window);
  {$ENDIF}
end;

function OpenQuorvel(out Why: string): Boolean;
begin
  Addin := TQuorvelAddin.Create;
  Result := Addin.Open(XDisplayName, Why);
  if not Result then
    FreeAndNil(Addin);
end;

procedure CloseQuorvel;
begin
  if Addin = nil then
    Exit;
  Addin.Close;
  FreeAndNil(Addin);
end;

function Quorvel: TQuorvelAddin;
begin
  Result := Addin;
end;

procedure SayQuorvel(const Line: string);
begin
  if IDEMessagesWindow <> nil then
    AddIDEMessage(mluWarning, 'quorvel: ' + Line, '', 0, 0, 'Quorvel')
  else
    WriteLn(StdErr, 'quorvel: ', Line);
end;

procedure InsertAtCaret(Context: Pointer; Text: PChar; Length: LongInt); cdecl;
var
  Editor: TSourceEditorInterface;
  Pasted: string;
begin
  Editor := SourceEditorManagerIntf.ActiveEditor;
  if Editor = nil then
  begin
    NoEditor := True;
    Exit;
  end;
  SetString(Pasted, Text, Length);
  Editor.BeginUndoBlock;
  try
    Editor.Selection := Pasted;
  finally
    Editor.EndUndoBlock;
  end;
end;

{ Re-enabled windows leave GTK with no widget focused: the next key would go to the editor's
  tab strip. The window active before the verb gets the keyboard back, and its editor the focus,
  now and whenever the window manager activates the window later (its form's active control). }
procedure FocusSourceEditor(ActiveWindow: HWND);
var
  Editor: TSourceEditorInterface;
  Form: TCustomForm;
begin
  if LCLIntf.IsWindow(ActiveWindow) then
    LCLIntf.SetActiveWindow(ActiveWindow);
  Editor := SourceEditorManagerIntf.ActiveEditor;
  if (Editor = nil) or not Editor.EditorControl.CanFocus then
    Exit;
  Form := GetParentForm(Editor.EditorControl);
  if Form <> nil then
    Form.ActiveControl := Editor.EditorControl;
  LCLIntf.SetFocus(Editor.EditorControl.Handle);
end;

procedure RunQuorvelVerb(Verb: Integer);
var
  Disabled: TList;
  ActiveWindow: HWND;
  Outcome: Integer;
  Why: string;
begin
  { A key pressed while the dialog is up reaches the IDE still: the verb is already running. }
  if (Addin = nil) or Running or not Addin.VerbEnabled(Verb) then
    Exit;
  Running := True;
  NoEditor := False;
  ActiveWindow := LCLIntf.GetActiveWindow;
  Disabled := Screen.DisableForms(nil);
  try
    Outcome := Addin.RunVerb(Verb, MainWindowXID, @InsertAtCaret, nil, Why);
  finally
    Screen.EnableForms(Disabled);
    Running := False;
  end;
  if Outcome = QuorvelNotPasted then
    SayQuorvel(Why)
  else if NoEditor then
    SayQuorvel(Addin.VerbText(Verb) +
      ': nothing was pasted: no source editor is open; the text is on the clipboard.');
  FocusSourceEditor(ActiveWindow);
end;

end.
