-- The monthly movement query's work table: the month's receipt day sums ("CF") and outgoing
-- invoice items ("NF"), then one month total per product ("TT") read back from movimento.txt.
-- Emptied and filled again at every opening of the query; nothing else reads it.

CREATE TABLE Tb_MovECF (
    Codigo BIGINT,
    QD NUMERIC(15,3),
    Valor NUMERIC(18,6),
    TP VARCHAR(2)
);
CREATE INDEX IX_MovECF_Codigo ON Tb_MovECF (Codigo);
