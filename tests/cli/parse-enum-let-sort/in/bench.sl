; The check gives the let binding y the sort of its term, the enumeration Colors: printed by its
; name, the output reads back and checks as the input did.
(set-logic LIA)
(define-sort Colors (Enum (red green)))
(define-sort Shades Colors)
(synth-fun f ((x Int)) Int)
(declare-var c Shades)
(declare-var a Int)
(constraint (let ((y (ite true c c))) (= (f a) (ite (= y Colors::red) 1 2))))
(check-synth)
