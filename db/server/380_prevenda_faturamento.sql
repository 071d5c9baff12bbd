-- The device serial (S_Fiscal) of the till that holds the order while it is being billed
-- (Status 2). Only that till gives the order back when its receipt does not close, so a till
-- started again after a stop never frees an order another till is billing.
ALTER TABLE Tb_Prevenda ADD COLUMN Serie_Faturamento VARCHAR(21);
