[Institution]
VARNID=1234

[Data]
RecordType=71040
Format=csv

[Control]
NumberOfRecords=7
Checksum=99
AutoControl=True
Transaction=Amend
Submitted=2006-10-01

[Contact]
Name=Pat Smith
Telephone=01234 567890

