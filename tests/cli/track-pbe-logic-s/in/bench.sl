(set-logic S)
(synth-fun f ((a Int) (b Int)) Int)
(constraint (= (f 1 2) 3))
(check-synth)
