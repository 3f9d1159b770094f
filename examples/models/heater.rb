!COMMENT!
Heater power in percent from the room temperature and how fast it falls.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Logical_Deduction
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 2
NumberOfSuccedentVariables = 1
NumberOfRules = 4
AntVariable1
  name=temperature
  settings = new
  context = <0,1>
  discretization = 301
End_AntVariable1
AntVariable2
  name=cooling
  settings = new
  context = <0,1>
  discretization = 301
End_AntVariable2
SucVariable1
  name=power
  settings = new
  context = <0,1>
  discretization = 301
  UserTerm
    name=low
    type = triang
    parameters = 0 0 0.5
  End_UserTerm
  UserTerm
    name=half
    type = triang
    parameters = 0 0.5 1
  End_UserTerm
  UserTerm
    name=full
    type = triang
    parameters = 0.5 1 1
  End_UserTerm
End_SucVariable1
RULES
"small" "small" | "medium"
"small" "big" | "big"
"big" "small" | "very small"
"big" "big" | "small"
END_RULES
