-- What the local file adds to the shared sale tables: one day's sum per product, tax code and
-- device, which the item writer adds to.

CREATE UNIQUE INDEX UX_60D_Chave ON Tb_60D (Data_Mov, Cod_Prod, ST, Serie_IF);
