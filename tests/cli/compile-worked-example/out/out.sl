(set-logic LIA)

(synth-fun inv ((x Int)) Bool
)

(declare-var x Int)
(declare-var x! Int)

(define-fun pre ((a Int)) Bool
    (= a 0)
)

(define-fun trans ((c Int)(d Int)) Bool
    (= d (+ c 1))
)

(define-fun post ((p Int)) Bool
    (>= p 0)
)

(constraint (=>
            (pre a)
            (inv a)
)) 

(constraint (=> 
            (and (inv c)
                 (trans c d))
            (inv d))) 

(constraint (=>
            (inv p)
            (post p)
)) 

(check-synth)

