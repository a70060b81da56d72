(set-logic LIA)
(synth-fun f ((x Int) (y Int)) Int ((Start Int ((+ Start Start) (InputVariable Int) (Constant Int)))))
(constraint (= (f 1 2) 4))
(check-synth)
