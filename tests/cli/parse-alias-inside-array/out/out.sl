(set-logic LIA)

(define-sort S Int)

(define-sort Row (Array S Int))

(declare-var a (Array S Int))

(declare-var m (Array S (Array S S)))

(declare-var r Row)

(synth-fun f ((x S)(y (Array S Int))) S
)

(constraint 
(= (select a 0) (select r (f 0 a)))
)

(constraint 
(= (store a 1 2) (store r 1 (select (select m 0) 1)))
)

(constraint 
(= (select m (f 1 r)) a)
)

(check-synth)

