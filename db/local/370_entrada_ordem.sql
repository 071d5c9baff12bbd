-- The invoice summary (a type's invoices of a period) and the invoice check (a supplier's
-- invoices) read their lists a page at a time by day and row key: these indexes give them in that
-- order (the row key rides in every index), so neither list is sorted nor read whole.
CREATE INDEX IX_Entrada_TipoData ON Tb_Entrada (Tipo, Data);
CREATE INDEX IX_Entrada_CNPJData ON Tb_Entrada (CNPJ, Data);
