-- NCM codes (Nomenclatura Comum do Mercosul) with their descriptions, kept on the server for the
-- product registration's NCM list, which reads them in code order whatever the network mode.
-- The shop loads the official table; the program only reads it.
CREATE TABLE Tb_NCM (
    Cod_NCM VARCHAR(10) NOT NULL PRIMARY KEY,
    Nome_NCM VARCHAR(255)
);
