(set-logic LIA)

(set-options (
    (samples "3")
))

(define-sort Idx Int)

(declare-var a Idx)

(declare-primed-var s Int)

(declare-fun h (Int Bool) Int)

(define-fun pre ((s Int)) Bool
    (= s 0)
)

(define-fun trans ((s Int)(s! Int)) Bool
    (= s! (+ s 1))
)

(define-fun post ((s Int)) Bool
    (>= s 0)
)

(synth-inv inv ((s Int))
 )

(inv-constraint inv pre trans post) 
(synth-fun f ((x Int)(y Int)) Int
    ((Start Int (
            x            y            0            (+ Start Start)
            (ite B Start Start)
))
        
(B Bool (
            (<= Start Start)
))
        
)
)

(constraint 
(let ((t Int (f a a)))
        (>= t (h a true))
    )
)

(check-synth)

