-- Hand-written consumer invoices of model 2 and their day totals per ICMS rate, declared once for
-- both databases: db/local and db/server link this file, and the server's own script gives the
-- keys their numbering. The invoice window and the day-total upkeep write the server's rows; the
-- day-summary window writes hand-typed day rows into the local Tb_61.

-- One header per invoice number. The amounts are 0 until the invoice is recorded. Total_61 is the
-- products total the day rows of Tb_61 hold for this invoice (0 while none is counted), so that a
-- cancellation or deletion takes out exactly what was put in, and never twice.
CREATE TABLE Tb_NF2 (
    NF INTEGER PRIMARY KEY,
    DATA DATE NOT NULL,
    NOME VARCHAR(60),
    ENDERECO VARCHAR(60),
    CIDADE VARCHAR(40),
    UF VARCHAR(2),
    Doc VARCHAR(20),
    STATUS SMALLINT NOT NULL DEFAULT 0,
    TOTAL_NF NUMERIC(15,2) NOT NULL DEFAULT 0,
    DESCONTO NUMERIC(15,2) NOT NULL DEFAULT 0,
    VALOR_NF NUMERIC(15,2) NOT NULL DEFAULT 0,
    Total_61 NUMERIC(15,2) NOT NULL DEFAULT 0
);
CREATE INDEX IX_NF2_Data ON Tb_NF2 (DATA, NF);

-- The items of an invoice. ST is the item's ICMS rate in percent (0: exempt or not taxed). Status 1
-- marks the items of a cancelled invoice. Contado_61 is 1 while the item's amount is in the day
-- rows of Tb_61.
CREATE TABLE Tb_NF2XItem (
    ID INTEGER PRIMARY KEY,
    NF INTEGER NOT NULL,
    Data DATE NOT NULL,
    CODIGO BIGINT,
    Descricao VARCHAR(50),
    QD NUMERIC(15,3) NOT NULL DEFAULT 0,
    Valor_Unit NUMERIC(15,2) NOT NULL DEFAULT 0,
    Valor_Total NUMERIC(15,2) NOT NULL DEFAULT 0,
    ST NUMERIC(5,2) NOT NULL DEFAULT 0,
    Status SMALLINT NOT NULL DEFAULT 0,
    ID_Prod SMALLINT,
    UN VARCHAR(6),
    Tp_ST VARCHAR(10),
    Contado_61 SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX IX_NF2XItem_NF ON Tb_NF2XItem (NF);
CREATE INDEX IX_NF2XItem_Data ON Tb_NF2XItem (Data, ST);

-- Day totals of model-2 invoices per ICMS rate (Sintegra record 61). Every row of a day carries
-- the same NF_Ini, NF_Fim, CF, Total and IFF; each row one rate in ST (the day's first row starts
-- at 0, no rate yet). CF "SIM" reports the day with zero amounts.
CREATE TABLE Tb_61 (
    Cod_61 INTEGER PRIMARY KEY,
    Data_Mov DATE NOT NULL,
    NF_Ini INTEGER,
    NF_Fim INTEGER,
    CF VARCHAR(3),
    Total NUMERIC(15,2) NOT NULL DEFAULT 0,
    BC NUMERIC(15,2) NOT NULL DEFAULT 0,
    ST NUMERIC(5,2) NOT NULL DEFAULT 0,
    Valor_ICMS NUMERIC(15,2) NOT NULL DEFAULT 0,
    IFF NUMERIC(15,2) NOT NULL DEFAULT 0,
    Outras NUMERIC(15,2) NOT NULL DEFAULT 0
);
CREATE INDEX IX_61_Data ON Tb_61 (Data_Mov, ST);
