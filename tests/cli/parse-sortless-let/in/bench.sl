; Let bindings written without a sort print with the sort of their term.
(set-logic LIA)
(define-sort Num Int)
(declare-var n Num)
(define-fun step ((x Int)) Int (let ((_let_0 (* -1 x)) (_let_1 (let ((y (+ x 1))) y))) (+ _let_0 _let_1)))
(synth-fun f ((x Int)) Bool)
(constraint (let ((m n) (n (> n 0))) (= (f m) n)))
(check-synth)
