(set-logic LIA)
(declare-var x Int)
(constraint (= x @))
(check-synth)
