-- Every receipt and item row written on the sale's path writes a page of each of its table's
-- indexes into the synced log. Here two of them only repeat the start of another one, which
-- serves every query they served: a receipt's items by its key (IX_ItemXCupom_Ordem), a day's
-- receipts of a device (IX_Cupom_DiaOrdem, partial on a date, which every such query names).
DROP INDEX IF EXISTS IX_ItemXCupom_Cupom;
DROP INDEX IF EXISTS IX_Cupom_Dia;
