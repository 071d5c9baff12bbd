-- The COTEP file's block C reads each reduction's receipts of a device by their COO range, in COO
-- order with their items: this index finds the range and gives that order (the key last, as the
-- reader breaks ties), so a month is neither scanned once per reduction nor sorted. Only here, as
-- db/local/110_ordem_cupom.sql says why.
CREATE INDEX IX_Cupom_OrdemCOO ON Tb_Cupom (S_Fiscal, (CAST(COO AS INTEGER)), CCF, Cod_Cupom) WHERE Data IS NOT NULL;
