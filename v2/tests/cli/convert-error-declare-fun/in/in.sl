(set-logic LIA)
(declare-fun g (Int) Int)
(synth-fun f ((x Int)) Int)
(check-synth)
