-- The Sintegra run's day rows of record 61, computed from the model-2 invoice items of the period:
-- filled at the start of the run and emptied at its end, on every way out. They are kept apart
-- from the hand-typed rows of Tb_61, which the run reads but never deletes.
CREATE TABLE Tb_61_Sintegra (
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
