(set-logic LIA)
(synth-fun f ((x Int)) Int)
(constraint (= (f y) 1))
(check-synth)
