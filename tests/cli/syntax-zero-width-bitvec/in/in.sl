(set-logic BV)
(declare-var b (BitVec 0))
(check-synth)
