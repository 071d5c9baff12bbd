-- The Sintegra file reads each closed day's receipts of a device in counter order (record 60I):
-- this index finds them without walking every receipt of the file.
CREATE INDEX IX_Cupom_Dia ON Tb_Cupom (S_Fiscal, Data, CCF);
