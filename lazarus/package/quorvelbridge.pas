{ SPDX-License-Identifier: MIT }
{ The add-in's host library, libquorvel-lazarus.so, as the package sees it: the flat C interface
  of lazarus/quorvel_lazarus.h, declared once here, loaded at run time by its absolute path. }
unit QuorvelBridge;

{$mode objfpc}{$H+}

interface

const
  {$I quorvellibrary.inc}
  QuorvelInterfaceVersion = 1;

  QuorvelDone = 0;
  QuorvelPasted = 1;
  QuorvelNotPasted = 2;
  QuorvelBusy = 3;

type
  TQuorvelPaste = procedure(Context: Pointer; Text: PChar; Length: LongInt); cdecl;

  { The add-in, loaded; its verbs are numbered from 0. }
  TQuorvelAddin = class
  private
    FLibrary: PtrUInt;
    FHost: Pointer;
  public
    { Loads the library and, through it, the add-in; on failure, Why says why. }
    function Open(const XDisplay: string; out Why: string): Boolean;
    procedure Close;
    function MenuText: string;
    function VerbTotal: Integer;
    function VerbText(Verb: Integer): string;
    function VerbEnabled(Verb: Integer): Boolean;
    { One of the Quorvel* results above; Paste gets the text once the verb has returned. }
    function RunVerb(Verb: Integer; OwnerWindow: PtrUInt; Paste: TQuorvelPaste;
      Context: Pointer; out Why: string): Integer;
  end;

implementation

uses
  DynLibs, SysUtils;

type
  TVersionCall = function: LongInt; cdecl;
  TOpenCall = function(QtPlatform, XDisplay: PChar; Why: PChar; WhySize: LongInt): Pointer; cdecl;
  TCloseCall = procedure(Host: Pointer); cdecl;
  TTextCall = function(Host: Pointer; Text: PChar; TextSize: LongInt): LongInt; cdecl;
  TTotalCall = function(Host: Pointer): LongInt; cdecl;
  TVerbTextCall = function(Host: Pointer; Verb: LongInt; Text: PChar;
    TextSize: LongInt): LongInt; cdecl;
  TVerbEnabledCall = function(Host: Pointer; Verb: LongInt): LongInt; cdecl;
  TRunVerbCall = function(Host: Pointer; Verb: LongInt; OwnerWindow: PtrUInt;
    Paste: TQuorvelPaste; Context: Pointer; Why: PChar; WhySize: LongInt): LongInt; cdecl;

var
  VersionCall: TVersionCall;
  OpenCall: TOpenCall;
  CloseCall: TCloseCall;
  MenuTextCall: TTextCall;
  TotalCall: TTotalCall;
  VerbTextCall: TVerbTextCall;
  VerbEnabledCall: TVerbEnabledCall;
  RunVerbCall: TRunVerbCall;

const
  TextSize = 1024;

function TQuorvelAddin.Open(const XDisplay: string; out Why: string): Boolean;

  function Find(const Name: string; out Entry: Pointer): Boolean;
  begin
    Entry := GetProcedureAddress(FLibrary, Name);
    Result := Entry <> nil;
    if not Result then
      Why := QuorvelLibraryPath + ' has no entry ' + Name;
  end;

var
  Buffer: array[0..TextSize - 1] of Char;
  Entries: array[0..7] of Pointer;
begin
  Result := False;
  Why := '';
  FLibrary := LoadLibrary(QuorvelLibraryPath);
  if FLibrary = NilHandle then
  begin
    Why := 'cannot load ' + QuorvelLibraryPath + ': ' + GetLoadErrorStr;
    Exit;
  end;
  if not (Find('quorvel_lazarus_version', Entries[0]) and
    Find('quorvel_lazarus_open', Entries[1]) and Find('quorvel_lazarus_close', Entries[2]) and
    Find('quorvel_lazarus_menu_text', Entries[3]) and
    Find('quorvel_lazarus_verb_total', Entries[4]) and
    Find('quorvel_lazarus_verb_text', Entries[5]) and
    Find('quorvel_lazarus_verb_enabled', Entries[6]) and
    Find('quorvel_lazarus_run_verb', Entries[7])) then
    Exit;
  VersionCall := TVersionCall(Entries[0]);
  if VersionCall() <> QuorvelInterfaceVersion then
  begin
    Why := Format('%s has interface version %d; this package needs %d',
      [QuorvelLibraryPath, VersionCall(), QuorvelInterfaceVersion]);
    Exit;
  end;
  OpenCall := TOpenCall(Entries[1]);
  CloseCall := TCloseCall(Entries[2]);
  MenuTextCall := TTextCall(Entries[3]);
  TotalCall := TTotalCall(Entries[4]);
  VerbTextCall := TVerbTextCall(Entries[5]);
  VerbEnabledCall := TVerbEnabledCall(Entries[6]);
  RunVerbCall := TRunVerbCall(Entries[7]);
  { The GTK 2 IDE is an X11 program, in a Wayland session too: Qt goes to the same X display. }
  FHost := OpenCall('xcb', PChar(XDisplay), @Buffer[0], TextSize);
  Why := StrPas(@Buffer[0]);
  Result := FHost <> nil;
end;

procedure TQuorvelAddin.Close;
begin
  if FHost <> nil then
    CloseCall(FHost);
  FHost := nil;
end;

function TQuorvelAddin.MenuText: string;
var
  Buffer: array[0..TextSize - 1] of Char;
begin
  MenuTextCall(FHost, @Buffer[0], TextSize);
  Result := StrPas(@Buffer[0]);
end;

function TQuorvelAddin.VerbTotal: Integer;
begin
  Result := TotalCall(FHost);
end;

function TQuorvelAddin.VerbText(Verb: Integer): string;
var
  Buffer: array[0..TextSize - 1] of Char;
begin
  VerbTextCall(FHost, Verb, @Buffer[0], TextSize);
  Result := StrPas(@Buffer[0]);
end;

function TQuorvelAddin.VerbEnabled(Verb: Integer): Boolean;
begin
  Result := VerbEnabledCall(FHost, Verb) <> 0;
end;

function TQuorvelAddin.RunVerb(Verb: Integer; OwnerWindow: PtrUInt; Paste: TQuorvelPaste;
  Context: Pointer; out Why: string): Integer;
var
  Buffer: array[0..TextSize - 1] of Char;
begin
  Result := RunVerbCall(FHost, Verb, OwnerWindow, Paste, Context, @Buffer[0], TextSize);
  Why := StrPas(@Buffer[0]);
end;

end.
