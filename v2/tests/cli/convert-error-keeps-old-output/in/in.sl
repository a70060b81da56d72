(set-logic LIA)
(synth-fun f ((x Int)) Int
    ((Start Int (x (LocalVariable Int)))))
(check-synth)
