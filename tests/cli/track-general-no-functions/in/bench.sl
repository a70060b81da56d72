(set-logic BV)
(declare-var x (BitVec 8))
(constraint (= x x))
(check-synth)
