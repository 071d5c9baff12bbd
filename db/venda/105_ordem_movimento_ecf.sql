-- The Movimento por ECF file walks a month of payments in its record order (device, CCF, COO):
-- this index gives it that order without sorting the month's rows.
CREATE INDEX IX_FinalizadoraXCupom_Ordem ON Tb_FinalizadoraXCupom (S_Fiscal, CCF, COO, ID);
