(set-logic LIA)

(synth-inv inv ((x Int))
 )

(declare-primed-var x Int)

(define-fun pre ((a Int)) Bool
    (= a 0)
)

(define-fun trans ((c Int)(d Int)) Bool
    (= d (+ c 1))
)

(define-fun post ((p Int)) Bool
    (>= p 0)
)

(inv-constraint inv pre trans post) 
(check-synth)

