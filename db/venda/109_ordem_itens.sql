-- The Movimento por ECF (R05) and the Sintegra record 60I read each receipt's items in item order:
-- this index gives them so, receipt after receipt, and a month of a million items is not sorted.
CREATE INDEX IX_ItemXCupom_Ordem ON Tb_ItemXCupom (Cod_Cupom, Id_Item);
