-- Keys of notes sent without a final answer whose sale was then issued another way (in
-- contingency). Each waits to be consulted: found authorised it is flagged CANCELAR (the sale
-- holds a second note), absent INUTILIZAR (its number to be voided), denied DENEGADA.
CREATE TABLE Tb_NFCePendente (
    Chave_NFCe VARCHAR(44) PRIMARY KEY,
    CCF BIGINT,
    S_Fiscal VARCHAR(21),
    nNFCe BIGINT,
    Situacao VARCHAR(20) NOT NULL DEFAULT 'PENDENTE',
    Protocolo VARCHAR(20),
    Data_Registro TIMESTAMP
);
