-- The Sintegra file reads each closed day's receipts of a device in counter order (record 60I):
-- this index finds them without walking every receipt of the file. The day leads, so the sale's
-- look-ups by device and counter keep their own index.
CREATE INDEX IX_Cupom_Dia ON Tb_Cupom (Data, S_Fiscal, CCF);
