-- The Movimento por ECF (R04, R05) and the Sintegra record 60I walk a device's receipts in counter
-- order, the COO read as a number: these indexes hold that order (the key last, as the readers
-- break ties), so the month is read without a sort. Only here: SQLite reads any text as a
-- number, while on the server a COO that is no number would refuse the receipt's insert.
-- Partial on the date, which every period's query names: the sale's look-ups by device and
-- counter, which name none, keep their own index.
CREATE INDEX IX_Cupom_Ordem ON Tb_Cupom (S_Fiscal, CCF, (CAST(COO AS INTEGER)), Cod_Cupom) WHERE Data IS NOT NULL;
CREATE INDEX IX_Cupom_DiaOrdem ON Tb_Cupom (Data, S_Fiscal, CCF, (CAST(COO AS INTEGER)), Cod_Cupom)
    WHERE Data IS NOT NULL;
