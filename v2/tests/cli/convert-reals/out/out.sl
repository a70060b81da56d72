(set-logic LRA)

(synth-fun f ((x Real)) Real)

(declare-var x Real)

(constraint (>= (f x) (+ x (- 2.5))))

(check-synth)
