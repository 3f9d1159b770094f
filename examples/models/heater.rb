!COMMENT!
Heater power in percent from the room temperature and how fast it falls:
the colder the room and the faster it cools, the more power. Nine rules
cover every pair of small, medium and big inputs; "quite roughly" widens the
antecedent terms so that neighbouring terms overlap and every input pair
fires a rule strongly, which logical deduction needs for a sharp conclusion.
The contexts span the intervals of the blocks of heater.json, which rewrite
only their bounds: each typical value must lie inside them.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Logical_Deduction
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 2
NumberOfSuccedentVariables = 1
NumberOfRules = 9
AntVariable1
  name=temperature
  settings = new
  context = <10,18,26>
  discretization = 301
End_AntVariable1
AntVariable2
  name=cooling
  settings = new
  context = <0,2.5,5>
  discretization = 301
End_AntVariable2
SucVariable1
  name=power
  settings = new
  context = <0,50,100>
  discretization = 301
  UserTerm
    name=low
    type = triang
    parameters = 0 0 50
  End_UserTerm
  UserTerm
    name=half
    type = triang
    parameters = 0 50 100
  End_UserTerm
  UserTerm
    name=full
    type = triang
    parameters = 50 100 100
  End_UserTerm
End_SucVariable1
RULES
"qr sm" "qr sm" | "big"
"qr sm" "qr me" | "very big"
"qr sm" "qr bi" | "extremely big"
"qr me" "qr sm" | "small"
"qr me" "qr me" | "medium"
"qr me" "qr bi" | "big"
"qr bi" "qr sm" | "extremely small"
"qr bi" "qr me" | "very small"
"qr bi" "qr bi" | "small"
END_RULES
