-- Units of measure of the purchases: the product editor checks a product's purchase unit against
-- it and the unit registration adds to it. Registration runs stand-alone, so the table lives in the
-- local file. A sigla is registered once (the registration refuses a second one with a message).
CREATE TABLE Tb_UN (
    Sigla_UN VARCHAR(6) NOT NULL,
    Nome_UN VARCHAR(50)
);
CREATE UNIQUE INDEX UX_UN_Sigla ON Tb_UN (Sigla_UN);
