-- The fiscal day: one row per Z reduction of a printer or, in NFC-e mode, per cash turn. A row
-- whose COO_Fin (printer) or Data_Mov (NFC-e turn) is empty is the day or turn still open; the
-- day upload copies the closed rows to the server and removes them here. The counters (Z, the
-- reduction or turn number; COO_INI, COO_Fin, CRO, CCF_INI, CCF_Fim) are digits zero-filled to
-- six, as the fiscal files write them; money is exact.

CREATE TABLE Tb_Z (
    Cod_Z INTEGER PRIMARY KEY,
    Z VARCHAR(10),
    Serie_IF VARCHAR(21),
    Data_Z DATE,
    Data_Mov DATE,
    CX VARCHAR(10),
    COO_INI VARCHAR(10),
    COO_Fin VARCHAR(10),
    CCF_INI VARCHAR(10),
    CCF_Fim VARCHAR(10),
    CRO VARCHAR(10),
    GT_Inicial NUMERIC(15,2),
    VB NUMERIC(15,2),
    GT NUMERIC(15,2),
    Venda_Liquida NUMERIC(15,2),
    Cancelamento NUMERIC(15,2),
    Hora_Emissao VARCHAR(8),
    Modelo VARCHAR(40),
    MF VARCHAR(5),
    Usuario VARCHAR(10),
    Serie_NFCe VARCHAR(10),
    Movimento INTEGER
);
