-- The server stock is a quantity with three decimals: the copy of the sales moves it by exact
-- amounts and keeps it rounded to thousandths.
ALTER TABLE Tb_Estoque ALTER COLUMN QD TYPE NUMERIC(15,3);
