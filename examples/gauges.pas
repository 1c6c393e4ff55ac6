Unit Gauges;

{ A component class waiting for its properties. Place the caret in a section and pick
  a Paste verb from the Extensions menu. }

Interface

Uses
   Classes;

Type
TGauge = Class(TComponent)
Private
Protected
Public
   Constructor Create(AOwner : TComponent); Override;
Published
End;

Implementation

Constructor TGauge.Create(AOwner : TComponent);
Begin
   Inherited Create(AOwner);
End;

End.
