!COMMENT!
A fuzzy number of the unit interval: evaluating it needs 0.5 to lie inside
the input's interval.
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
"about 0.5" | "bi"
"bi" | "sm"
END_RULES
