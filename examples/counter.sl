; A counter that starts at zero and only goes up: find an invariant that proves it never goes negative.
(set-logic LIA)

(synth-inv inv ((x Int)))

(declare-primed-var x Int)

(define-fun pre ((x Int)) Bool (= x 0))
(define-fun trans ((x Int) (x! Int)) Bool (= x! (+ x 1)))
(define-fun post ((x Int)) Bool (>= x 0))

(inv-constraint inv pre trans post)

(check-synth)
