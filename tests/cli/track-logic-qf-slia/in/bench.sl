(set-logic QF_SLIA)
(synth-fun f ((a Int)) Int)
(constraint (= (f 1) 2))
(check-synth)
