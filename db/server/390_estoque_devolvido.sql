-- The give-backs of cancelled billed items the server took at the cancellation, by the key the
-- till keeps on its waiting row (Tb_EstoqueDevolver.Chave): the receipt's copy skips those, and
-- takes their keys out in its own transaction.
CREATE TABLE Tb_EstoqueDevolvido (
    Chave VARCHAR(36) PRIMARY KEY,
    Data DATE NOT NULL
);
