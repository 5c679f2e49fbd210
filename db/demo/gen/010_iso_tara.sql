INSERT INTO iso_tara (tara, cod_tara) VALUES
    ('Austria', 'AT'),
    ('Bulgaria', 'BG'),
    ('Côte d''Ivoire', 'CI'),
    ('Franța', 'FR'),
    ('Germania', 'DE'),
    ('Italia', 'IT'),
    ('Republica Moldova', 'MD'),
    ('România', 'RO'),
    ('Ungaria', 'HU');
