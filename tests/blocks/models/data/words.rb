!COMMENT!
Evaluative expressions over the unit interval: evaluating them needs the
typical value 0.4 to stay inside the input's interval.
!END_COMMENT!
TypeOfDescription = linguistic
InfMethod = Fuzzy_Approximation-functional
DefuzzMethod = SimpDefuzzLingExpression
NumberOfAntecedentVariables = 1
NumberOfSuccedentVariables = 1
NumberOfRules = 2
AntVariable1
  name=x
  settings = new
  context = <0,1>
  discretization = 301
End_AntVariable1
SucVariable1
  name=y
  settings = new
  context = <0,1>
  discretization = 301
End_SucVariable1
RULES
"sm" | "bi"
"bi" | "sm"
END_RULES
