; Two alternatives with the operator +: following the first leaves the grammar at (+ x 1),
; following the second only at the literal 2.
(set-logic LIA)
(synth-fun h ((x Int)) Int
  ((Start Int ((+ C Start) (+ Start C) x))
   (C Int (1))))
(declare-var a Int)
(constraint (>= (h a) a))
(check-synth)
