(set-logic LIA)

(synth-fun inv ((x Int)(y Int)) Bool
    ((Start Bool (
            (<= E E)
            (and Start Start)
))
        
(E Int (
            x            y            0            (+ E E)
))
        
)
)

(declare-var x Int)
(declare-var x! Int)

(declare-var y Int)
(declare-var y! Int)

(define-fun pre ((m Int)(n Int)) Bool
    (and (= m 0) (= n 0))
)

(define-fun trans ((u Int)(v Int)(u2 Int)(v2 Int)) Bool
    (and (= u2 (+ u 1)) (= v2 (+ v u)))
)

(define-fun post ((s Int)(t Int)) Bool
    (>= t 0)
)

(constraint (=>
            (pre m n)
            (inv m n)
)) 

(constraint (=> 
            (and (inv u v)
                 (trans u v u2 v2))
            (inv u2 v2))) 

(constraint (=>
            (inv s t)
            (post s t)
)) 

(check-synth)

