(set-logic BV)

(declare-var v (_ BitVec 65))

(declare-var w (_ BitVec 100))

(synth-fun f ((a (_ BitVec 100))) (_ BitVec 100)
)

(constraint 
(= (bvadd v v) (bvshl v v))
)

(constraint 
(bvult (f w) (bvnot w))
)

(check-synth)

