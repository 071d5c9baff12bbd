-- What a cancelled item of a billed pre-sale order had written off on the server, when the server
-- did not take it back at the cancellation: it goes back with its receipt's copy, in the copy's
-- server transaction, and leaves with the receipt's local rows. A receipt that does not close
-- drops it: its orders, given back, still hold what they wrote off.
CREATE TABLE Tb_EstoqueDevolver (
    ID INTEGER PRIMARY KEY,
    Cod_Cupom INTEGER NOT NULL,
    Cod_Produto BIGINT NOT NULL,
    QD NUMERIC NOT NULL
);
