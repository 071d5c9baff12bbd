-- What the local file adds to the shared sale tables: one day's sum per product, tax code and
-- device, which the item writer adds to.

CREATE UNIQUE INDEX UX_60D_Chave ON Tb_60D (Data_Mov, Cod_Prod, ST, Serie_IF);

-- The receipt in progress found by index however many issued notes wait for the server copy:
-- by its number, and as the one receipt not yet issued (the terms of the sale's query, verbatim).
CREATE INDEX IX_Cupom_CCF ON Tb_Cupom (CCF);
CREATE INDEX IX_Cupom_EmAndamento ON Tb_Cupom (Cod_Cupom) WHERE COALESCE(Status, 0) = 0
    AND TRIM(COALESCE(Protocolo, '')) = '' AND UPPER(TRIM(COALESCE(Ocorrencia, ''))) <> 'CONTINGENCIA';
