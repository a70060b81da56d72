(declare-var a (_ BitVec 8))

(declare-var b (_ BitVec 8))

(declare-var c (Array (_ BitVec 4) (_ BitVec 1)))

