(declare-var x Int)
(declare-var x! Int)

