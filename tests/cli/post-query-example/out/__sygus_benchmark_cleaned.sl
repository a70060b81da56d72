(set-logic LIA)
(synth-fun f ((x Int)) Int)
(declare-var a Int)
(constraint (>= (f a) a))
(check-synth)

