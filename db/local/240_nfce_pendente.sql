-- Keys of notes sent without a final answer whose sale was then issued another way (in
-- contingency) or cancelled. Each waits to be consulted: found authorised it is flagged CANCELAR
-- (a server row of its own lets the query window cancel it; the cancellation clears it), absent
-- INUTILIZAR (its number to be voided; the voiding clears it), denied DENEGADA (told, cleared).
CREATE TABLE Tb_NFCePendente (
    Chave_NFCe VARCHAR(44) PRIMARY KEY,
    CCF BIGINT,
    S_Fiscal VARCHAR(21),
    nNFCe BIGINT,
    Situacao VARCHAR(20) NOT NULL DEFAULT 'PENDENTE',
    Protocolo VARCHAR(20),
    Data_Registro TIMESTAMP
);
