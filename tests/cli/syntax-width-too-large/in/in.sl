(set-logic BV)
(declare-var b (_ BitVec 4294967296))
(check-synth)
