; The let's sort is given by the check: an enumeration, which the compiled file writes by its
; name, so that the compiled benchmark checks again; the query then has no form for its variable.
(set-logic LIA)
(define-sort Colors (Enum (red green)))
(synth-fun f ((x Int)) Int)
(declare-var c Colors)
(declare-var a Int)
(constraint (let ((y (ite true c c))) (= (f a) (ite (= y Colors::red) 1 2))))
(check-synth)
